# vennick_add_library(<name> [WIDGETS | GUI] SOURCES ... [LINKS ...] [PRIVATE_LINKS ...])
# A static library named after its folder. Engine targets link Qt Core and Sql
# only; WIDGETS marks the widget side of a folder and adds Gui and Widgets;
# GUI marks a folder that paints without windows (Core and Gui only).
#
# The precompiled headers are made once per kind and shared (REUSE_FROM):
# one of Qt's umbrella headers precompiled is some 300 MB, and every library
# making its own filled the disk and the build's time.
foreach(kind widgets gui core)
  set(pch_source ${CMAKE_CURRENT_BINARY_DIR}/vennick_pch_${kind}.cpp)
  if(NOT EXISTS ${pch_source})
    file(WRITE ${pch_source} "// The precompiled headers of the ${kind} libraries.\n")
  endif()
  add_library(vennick_pch_${kind} STATIC ${pch_source})
endforeach()
target_link_libraries(vennick_pch_widgets PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_precompile_headers(vennick_pch_widgets PRIVATE <QtCore> <QtGui> <QtWidgets>)
target_link_libraries(vennick_pch_gui PUBLIC Qt6::Core Qt6::Gui)
target_precompile_headers(vennick_pch_gui PRIVATE <QtCore> <QtGui>)
target_link_libraries(vennick_pch_core PUBLIC Qt6::Core Qt6::Sql)
target_precompile_headers(vennick_pch_core PRIVATE <QtCore> <QtSql>)

function(vennick_add_library name)
  cmake_parse_arguments(ARG "WIDGETS;GUI" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_LINKS})
    target_precompile_headers(${name} REUSE_FROM vennick_pch_widgets)
  elseif(ARG_GUI)
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui ${ARG_LINKS})
    target_precompile_headers(${name} REUSE_FROM vennick_pch_gui)
  else()
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql ${ARG_LINKS})
    target_precompile_headers(${name} REUSE_FROM vennick_pch_core)
  endif()
  if(ARG_PRIVATE_LINKS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LINKS})
  endif()
endfunction()
