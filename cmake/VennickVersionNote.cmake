# vennick_version_note(<target> [VERSION a.b.c.d])
# Compiles the suite's version note into the executable <target>; the
# updater reads it from the served program's file (see
# programs/vennickupdate/fileversion.h) and reports it to the update service.
#
# The note is an ELF note in the section .note.vennick.version (SHT_NOTE, and
# the linker puts it in a PT_NOTE segment):
#   namesz 8, descsz 8, type 0x564E0001 (VENNICK_VERSION_NOTE_TYPE),
#   name "Vennick" with its NUL,
#   descriptor four unsigned 16-bit components a, b, c, d in the target's
#   byte order.
# Without VERSION, a.b.c is the project's version (missing parts are 0) and
# d is VENNICK_BUILD_NUMBER. A target gets one note: a second call with the
# same version (or none) does nothing, one with another version is an error.
set(VENNICK_BUILD_NUMBER 0 CACHE STRING "Build number: the fourth component of the executables' version note")
set(VENNICK_VERSION_NOTE_TYPE 0x564E0001)

function(vennick_version_note target)
  cmake_parse_arguments(ARG "" "VERSION" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vennick_version_note: unexpected arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "vennick_version_note: ${target} is not an executable")
  endif()

  if(ARG_VERSION)
    set(version ${ARG_VERSION})
  else()
    string(REPLACE "." ";" parts "${PROJECT_VERSION}")
    list(LENGTH parts count)
    while(count LESS 3)
      list(APPEND parts 0)
      list(LENGTH parts count)
    endwhile()
    list(SUBLIST parts 0 3 parts)
    list(APPEND parts ${VENNICK_BUILD_NUMBER})
    list(JOIN parts "." version)
  endif()
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "vennick_version_note: ${target}: version \"${version}\" is not a.b.c.d")
  endif()
  set(components)
  foreach(i RANGE 1 4)
    # Leading zeros would make the C++ literal octal.
    math(EXPR value "${CMAKE_MATCH_${i}}")
    if(value GREATER 65535)
      message(FATAL_ERROR "vennick_version_note: ${target}: ${version} has a part above 65535")
    endif()
    list(APPEND components ${value})
  endforeach()
  list(JOIN components "." version)

  get_target_property(noted ${target} VENNICK_VERSION_NOTE)
  if(noted)
    if(NOT noted STREQUAL version)
      message(FATAL_ERROR "vennick_version_note: ${target} already carries the version ${noted}")
    endif()
    return()
  endif()
  set_property(TARGET ${target} PROPERTY VENNICK_VERSION_NOTE ${version})

  list(JOIN components ", " descriptor)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_versionnote.cpp)
  # Written only when it changes, so that a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${source} @ONLY CONTENT
"// Made by vennick_version_note: the version note of @target@ (@version@).
#include <cstdint>

namespace {

struct VersionNote
{
    std::uint32_t namesz;
    std::uint32_t descsz;
    std::uint32_t type;
    char name[8];
    std::uint16_t version[4];
};

static_assert(sizeof(VersionNote) == 28);

// A section named .note.* is a note section; used keeps it unreferenced.
__attribute__((section(\".note.vennick.version\"), used, aligned(4)))
const VersionNote vennickVersionNote = {8, 8, @VENNICK_VERSION_NOTE_TYPE@u, \"Vennick\", {@descriptor@}};

} // namespace
")
  target_sources(${target} PRIVATE ${source})
endfunction()
