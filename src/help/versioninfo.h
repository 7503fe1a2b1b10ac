// A file's version information as the system report shows it. On this
// system only GStreamer plug-ins carry any: their metadata fills six of the
// ten entries, and there is no language line.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "help/pluginprobe.h"

inline constexpr int kVersionEntryCount = 10;
inline constexpr int kFileVersionEntry = 2;  // "Version du fichier"
inline constexpr int kVersionTextLimit = 100;

struct TVersionInfoRec {
  QString Status;  // "Ok", "Pas d'information de version" or "ROMPU"
  QString Langage;
  std::array<QString, kVersionEntryCount> Entries;
};

// The facts of a plug-in file; nothing when the file is no plug-in.
using PluginFactsReader = std::function<std::optional<TPluginFacts>(const QString& path)>;

// Which metadata item fills each entry:
//   0 "Nom de la société"      the origin (the maker's address)
//   1 "Description du fichier" the description
//   2 "Version du fichier"     the version
//   3 "Nom interne"            the plug-in's name
//   4 "Copyright"              the licence
//   7 "Nom du produit"         the package
// Entries 5, 6, 8 and 9 have no counterpart and stay empty.
TVersionInfoRec LireInfoVersion(const QString& path, const PluginFactsReader& readPlugin);
