#pragma once
// A mount table and file system UUIDs as a test tells them, for the identities of paths.
#include "system/VolumeIdentity.h"

#include <string>
#include <utility>
#include <vector>

namespace vorpel::test {

class TableVolumes : public VolumeSource {
public:
    TableVolumes(std::string mountInfo, std::vector<VolumeUuid> uuids)
        : mountInfo_(std::move(mountInfo)), uuids_(std::move(uuids))
    {}
    std::string mountInfo() const override { return mountInfo_; }
    std::vector<VolumeUuid> uuids() const override { return uuids_; }

private:
    std::string mountInfo_;
    std::vector<VolumeUuid> uuids_;
};

} // namespace vorpel::test
