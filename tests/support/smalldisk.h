// A small file system of its own, so that a disk fills up for real; none
// where the test may not mount one (not root).
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SmallDisk {
 public:
  explicit SmallDisk(int megabytes) {
    mounted_ = QProcess::execute(
                   "mount", {"-t", "tmpfs", "-o", QString("size=%1m").arg(megabytes), "tmpfs", folder_.path()}) == 0;
  }
  ~SmallDisk() {
    if (mounted_) QProcess::execute("umount", {folder_.path()});
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  QString path() const { return folder_.path(); }
  QString File(const char* name) const { return folder_.filePath(name); }

 private:
  QTemporaryDir folder_;
  bool mounted_ = false;
};
