// Libraries loaded the first time a feature needs them. Linked into the
// program, libav and libarchive would bring a hundred more libraries into
// every start (about 18 MiB more resident while a game waits), also for
// games that never play a movie or open an archive.
#pragma once

#include <initializer_list>

namespace velq {

// Opens each library (by its versioned name) and fills `table`, an array of
// `count` function pointers, with the named symbols looked up in all of
// them. False, with one line on standard error, when a library or a
// symbol is missing.
bool LoadLazyTable(std::initializer_list<const char*> libraries, const char* const* names, void** table, int count);

}  // namespace velq

// Declares a struct of pointers to the listed functions, typed as their
// declarations, and the names to look them up by.
#define VELQ_LAZY_POINTER(name) decltype(&::name) name = nullptr;
#define VELQ_LAZY_NAME(name) #name,
