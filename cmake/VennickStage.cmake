# vennick_stage_program(<target> <path> [LINK <name>] [NO_LINK])
# Puts a program where the other programs start it from: <path> below the
# installation folder (<installation>/pellora, <installation>/vista/vista).
# In the build tree it is a hard link to the built file where the file system
# allows one, else a copy, renewed after every link. `cmake --install` puts
# it at share/vennick/<path> with its execute bits, and a symbolic link in
# bin/ named after the file (or LINK) points at it; NO_LINK leaves bin/ alone.
# A target may be staged several times under different paths.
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
  set(install_dir share/vennick)
  if(dest_dir)
    set(install_dir share/vennick/${dest_dir})
  endif()
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${install_dir} RENAME ${dest_name})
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
