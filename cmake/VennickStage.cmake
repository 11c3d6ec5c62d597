# vennick_stage_program(<target> <path> [LINK <name>] [NO_LINK])
# Puts a program where the other programs start it from: <path> below the
# installation folder (<installation>/pellora, <installation>/vista/vista).
# In the build tree it is a hard link to the built file where the file system
# allows one, else a copy, renewed after every link. `cmake --install` puts
# it at share/vennick/<path> with its execute bits, and a symbolic link in
# bin/ named after the file (or LINK) points at it; NO_LINK leaves bin/ alone.
# The path ends in the program's own name; a program may be staged in
# several folders. Every staged program carries the suite's version note
# (vennick_version_note, once however often it is staged).
set(VENNICK_STAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/VennickStageFile.cmake)

function(vennick_stage_program target path)
  cmake_parse_arguments(ARG "NO_LINK" "LINK" "" ${ARGN})
  set(dest ${VENNICK_INSTALLATION_DIR}/${path})
  get_filename_component(dest_name ${path} NAME)
  get_filename_component(dest_dir ${path} DIRECTORY)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSOURCE=$<TARGET_FILE:${target}> -DDESTINATION=${dest}
            -P ${VENNICK_STAGE_SCRIPT}
    COMMENT "Staging ${path}"
    VERBATIM)
  if(NOT dest_name STREQUAL target)
    message(FATAL_ERROR "vennick_stage_program: ${path} must end in the program's name ${target}")
  endif()
  vennick_version_note(${target})
  # Installed, the program finds the shared libraries of lib/ from its own
  # place: share/vennick/<folders>/<name>.
  set(install_dir share/vennick)
  set(to_lib "../../lib")
  if(dest_dir)
    set(install_dir share/vennick/${dest_dir})
    string(REGEX REPLACE "[^/]+" ".." ups ${dest_dir})
    set(to_lib "${ups}/../../lib")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY INSTALL_RPATH "$ORIGIN/${to_lib}")
  install(TARGETS ${target} RUNTIME DESTINATION ${install_dir})
  if(NOT ARG_NO_LINK)
    set(link_name ${dest_name})
    if(ARG_LINK)
      set(link_name ${ARG_LINK})
    endif()
    install(CODE "
      set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(MAKE_DIRECTORY \"\${bin}\")
      file(REMOVE \"\${bin}/${link_name}\")
      file(CREATE_LINK \"../share/vennick/${path}\" \"\${bin}/${link_name}\" SYMBOLIC)
      message(STATUS \"Linking: \${bin}/${link_name} -> ../share/vennick/${path}\")")
  endif()
endfunction()
