// A folder of a test's own for the files it writes, under $TMPDIR (else /tmp), removed with
// everything in it when the object goes: at the end of a test for a member of its fixture, at
// the end of the program for a static one. Every test that writes files takes one of these, so a
// test run leaves nothing behind in /tmp.
#pragma once

#include <string>

class ScratchDir {
  public:
    // Makes the folder grubbo-NAME-XXXXXX; a test that cannot have it cannot run, so failing to
    // make it ends the program with the reason.
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path; }
    // The full name of a file in the folder.
    std::string File(const std::string& leaf) const { return path + "/" + leaf; }

  private:
    std::string path;
};
