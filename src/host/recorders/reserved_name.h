// Names the program chooses itself ("tavorin-0001.png", "tavorin-0001.mkv"),
// held from the moment they are chosen: each is made as an empty file with
// O_EXCL, so no other chooser, in this process or another, gets the same
// one, and a finished file moves into it without replacing anything that is
// not that placeholder.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

class ReservedName {
 public:
  ReservedName() = default;
  ReservedName(ReservedName&& other) noexcept;
  ReservedName& operator=(ReservedName&& other) noexcept;
  ReservedName(const ReservedName&) = delete;
  ReservedName& operator=(const ReservedName&) = delete;
  ~ReservedName();  // a name never published is given back

  // The name in full (the directory is the one it was reserved in).
  const std::string& Path() const { return path_; }
  bool Held() const { return held_; }

  // Moves finished (a complete file in the same directory) to the name. If
  // the placeholder was replaced meanwhile, the file goes to the next free
  // number instead, said on standard error, and Path() names it.
  bool Publish(const std::string& finished, std::string& error);
  // Removes the placeholder, if it is still ours.
  void Release();

 private:
  friend bool ReserveNumberedNames(const std::string&, const std::string&, const std::vector<std::string>&,
                                   std::vector<ReservedName>&, std::string&);
  bool StillOurs() const;

  std::string dir_, stem_, suffix_, path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool held_ = false;
};

// The first number NNNN for which "DIR/STEM-NNNN" + each suffix is free, all
// of them reserved at once (one name for each suffix, in their order). DIR is
// dir made absolute, so messages name the files in full.
bool ReserveNumberedNames(const std::string& dir, const std::string& stem,
                          const std::vector<std::string>& suffixes, std::vector<ReservedName>& names,
                          std::string& error);

// "stem-NNNN" + suffix.
std::string NumberedName(const std::string& stem, int number, const std::string& suffix);

}  // namespace host
