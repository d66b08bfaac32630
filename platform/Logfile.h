// A log that keeps nothing: display set-up reports through it, and nobody reads it.
#pragma once

class Logfile {
  public:
    virtual ~Logfile() {}
    static void log(const char* /*format*/, ...) {}
    void flush() {}
};
