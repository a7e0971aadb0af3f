// An audit module for the dynamic loader (LD_AUDIT): it records every time the 3D library
// (A3DLIB.dll) or the mesh-output library (ZRLib80.dll) is mapped into the program and every
// time it is unmapped, one line each ("open A3DLIB.dll", "close A3DLIB.dll"), appended to the
// file that MARLIN_MODULE_LOAD_LOG names. Without that variable it records nothing.
//
// The loader calls la_objopen once an object is mapped and la_objclose just before it is
// unmapped, when its last reference goes; a module loaded again while still mapped is not
// opened again. The module runs in a link-map namespace of its own, beside the program, and is
// built without the sanitizers (it is not part of the program under test).
#define _GNU_SOURCE
#include <fcntl.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* const kWatched[] = {"A3DLIB.dll", "ZRLib80.dll"};

// The watched module's file name, or null for every other object.
static const char* Watched(const char* path) {
  if (path == NULL) {
    return NULL;
  }
  const char* slash = strrchr(path, '/');
  const char* name = slash != NULL ? slash + 1 : path;
  for (size_t i = 0; i < sizeof kWatched / sizeof kWatched[0]; ++i) {
    if (strcmp(name, kWatched[i]) == 0) {
      return kWatched[i];
    }
  }
  return NULL;
}

static void Record(const char* event, const char* name) {
  const char* log = getenv("MARLIN_MODULE_LOAD_LOG");
  if (log == NULL || *log == '\0') {
    return;
  }
  char line[64];
  const size_t event_length = strlen(event);
  const size_t name_length = strlen(name);
  memcpy(line, event, event_length);
  line[event_length] = ' ';
  memcpy(line + event_length + 1, name, name_length);
  line[event_length + 1 + name_length] = '\n';
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    return;
  }
  // One write per line, with O_APPEND: lines of concurrent processes never interleave.
  (void)!write(fd, line, event_length + name_length + 2);
  close(fd);
}

// The loader looks these up by name; the build hides everything else.
#define AUDIT_ENTRY __attribute__((visibility("default")))

AUDIT_ENTRY unsigned int la_version(unsigned int version) {
  return version < LAV_CURRENT ? version : LAV_CURRENT;
}

AUDIT_ENTRY unsigned int la_objopen(struct link_map* map, Lmid_t lmid, uintptr_t* cookie) {
  (void)lmid;
  const char* name = Watched(map->l_name);
  // The cookie carries the watched name (or null) to la_objclose.
  *cookie = (uintptr_t)name;
  if (name != NULL) {
    Record("open", name);
  }
  return 0;  // no symbol bindings to audit
}

AUDIT_ENTRY unsigned int la_objclose(uintptr_t* cookie) {
  const char* name = (const char*)*cookie;
  if (name != NULL) {
    Record("close", name);
  }
  return 0;
}
