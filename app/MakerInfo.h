#pragma once
// The maker's addresses and the line naming the maker in the version box: constants of the
// program, kept here in one place.
namespace vorpel::maker {

inline constexpr char kHomePage[] = "www.vorpel-nc.example/"; // no scheme: opened as https
inline constexpr char kMailUrl[] = "mailto:support@vorpel-nc.example";
inline constexpr char kMakerLine[] = "Vorpel NC Tools";
inline constexpr char kProductName[] = "Morvane Ver"; // followed by VersionText
inline constexpr char kShortcutName[] = "Vorpel.lnk";

} // namespace vorpel::maker
