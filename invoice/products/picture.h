// Product pictures: which file the image control is given, and how a
// chosen picture's path is stored.
//
//   win.setText("?IMAGE1", inv::shownPicture(PRO.PictureFile.str()));   // "" shows none
//   StoredPicture p = inv::storedPicture(chosenPath, std::filesystem::current_path());
//   PRO.PictureFile = p.file;   // the name alone when it lies in the current directory
#pragma once

#include <filesystem>
#include <string>

namespace inv {

// The picture file to show for a product's picture field: the file when it
// is a GIF, BMP or PNG picture (judged by its first bytes, never by running
// anything on it), else "" so the control stays empty and nothing is said.
std::string shownPicture(const std::string& pictureFile);

struct StoredPicture {
  std::string name;  // LOC:PictureName: the file-name part, cut to 25 characters
  std::string file;  // what PRO:PictureFile receives
};
// A picture in `currentDir` is stored by its name alone; one elsewhere, or
// one whose name does not fit the 25 characters, by its whole path.
StoredPicture storedPicture(const std::string& chosen, const std::filesystem::path& currentDir);

}  // namespace inv
