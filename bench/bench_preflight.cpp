// The preflight of a list of 10,000 programs of about 2 KB each, as a send runs it before the
// first byte goes out: each program framed (CR LF line ends, "%" lines added), checked against
// every limit a profile can set, then the whole list's target names compared. The anchor is a
// copy of the same bytes, the least any framing must do. Goal: well under a second.
#include "BenchTable.h"
#include "machine/Preflight.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPrograms = 10000;
constexpr int kRounds = 5;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A milling program of LF lines, with a comment of double-byte text as shops write them, near
// 2 KB; programs differ in their O-number.
std::string programOf(int number)
{
    std::string text = "O" + std::to_string(number) + " (\x95\x94\x95\x69 PART " +
                       std::to_string(number) + ")\n";
    text += "G21 G40 G49 G80 G90\nT1 M06\nG54 G00 X0. Y0. S1200 M03\nG43 H01 Z50.\n";
    for (int block = 0; text.size() < 1950; ++block)
        text += "N" + std::to_string(block * 10 + 100) + " G01 X" + std::to_string(block % 97) +
                ".25 Y" + std::to_string(block % 89) + ".5 F300.\n";
    text += "G00 Z50.\nM05\nM30\n";
    return text;
}

} // namespace

int main()
{
    vorpel::MachineProfile profile;
    profile.name = "MC3";
    profile.channel = vorpel::MachineChannelKind::Ftp;
    profile.eob = vorpel::ProgramLineEnd::CrLf;
    profile.percent = true;
    profile.names = vorpel::ProgramNaming::ONumber;
    profile.extension = ".NC";
    profile.maxName = 32;
    profile.ascii = false;
    profile.maxBytes = 512 * 1024;
    profile.oNumbers = vorpel::ONumberRange{1, 99999};

    std::vector<std::string> files;
    std::vector<std::string> listed;
    std::size_t totalBytes = 0;
    for (int i = 0; i < kPrograms; ++i) {
        files.push_back(programOf(i + 1));
        listed.push_back("NC\\D" + std::to_string(i / 100) + "\\P" + std::to_string(i + 1) + ".NC");
        totalBytes += files.back().size();
    }

    double bestPreflight = 1e9;
    double bestCopy = 1e9;
    std::size_t refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        std::vector<vorpel::PreflightRow> rows;
        rows.reserve(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string sent = vorpel::frameProgram(profile, files[i]);
            rows.push_back(vorpel::preflightProgram(profile, listed[i], sent));
        }
        vorpel::markTargetClashes(profile, rows);
        refused = static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const auto& row) {
            return row.verdict == vorpel::PreflightVerdict::Refused;
        }));
        bestPreflight = std::min(bestPreflight, seconds(Clock::now() - start));

        start = Clock::now();
        std::size_t copied = 0;
        for (const std::string& file : files) {
            const std::string copy(file);
            copied += copy.size() + static_cast<unsigned char>(copy[copy.size() / 2]);
        }
        bestCopy = std::min(bestCopy, seconds(Clock::now() - start));
        if (copied == 0)
            std::fprintf(stderr, "bench_preflight: nothing copied\n");
    }
    if (refused != 0)
        std::fprintf(stderr, "bench_preflight: %zu programs refused\n", refused);

    std::printf("bench_preflight: %d programs, %.1f MB (best of %d)\n", kPrograms,
                static_cast<double>(totalBytes) / 1e6, kRounds);
    std::printf("  frame, preflight and clashes %.4f s; copy of the bytes %.4f s (goal < 1 s)\n",
                bestPreflight, bestCopy);
    vorpel::bench::msRow("preflight of 10,000 programs of 2 KB (anchor: copy of bytes)",
                         bestPreflight * 1000, bestCopy * 1000, "< 1000 ms");
    return refused == 0 ? 0 : 1;
}
