// Where the project lives on the web: the plug-in file's metadata and the
// program's panels name the same address.
#pragma once

namespace project {

inline constexpr char kAddress[] = "https://tessivo.example.org/";
// The version the files the program writes name it by (the window's own
// identity spells the same one).
inline constexpr char kVersion[] = "6.1.3";

}  // namespace project
