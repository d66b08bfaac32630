// GLX's optional parts: whether the display offers an extension, and its calls by name.
#pragma once

#include <GL/glx.h>
#include <cstring>

// True when the space-separated list (glXQueryExtensionsString) names the extension whole.
inline bool glx_has_extension(const char* list, const char* name) {
    const size_t n = strlen(name);
    for (const char* p = list; p && (p = strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

template <typename Fn> Fn glx_function(const char* name) {
    return reinterpret_cast<Fn>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}
