# The new-model dialog's backgrounds and plan choice panel.
add_executable(vennick-makenewmodelpictures makenewmodelpictures.cpp)
target_link_libraries(vennick-makenewmodelpictures PRIVATE common_pictures)
set(newmodel_pictures_dir ${VENNICK_INSTALLATION_DIR}/datoslocales/mask/cremo)
set(newmodel_pictures ${newmodel_pictures_dir}/modcon.xel ${newmodel_pictures_dir}/mod201.xel
                      ${newmodel_pictures_dir}/selmodcon.xel)
add_custom_command(
  OUTPUT ${newmodel_pictures}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:vennick-makenewmodelpictures> ${newmodel_pictures_dir}
  DEPENDS vennick-makenewmodelpictures
  COMMENT "Drawing the new-model dialog's pictures"
  VERBATIM)
add_custom_target(newmodel_pictures ALL DEPENDS ${newmodel_pictures})
