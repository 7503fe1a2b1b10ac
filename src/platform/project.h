// Where the project lives on the web: the plug-in file's metadata and the
// program's panels name the same address.
#pragma once

namespace project {

inline constexpr char kAddress[] = "https://tessivo.example.org/";

}  // namespace project
