# The skin: a small program draws the control pictures, the About picture and the window icon into img/ beside
# the program at build time, so the look is restyled by changing code; the world map comes from Debian's
# xplanet-images package (NASA imagery, not copyrighted).

add_executable(tessaro_skin_generator ${CMAKE_SOURCE_DIR}/tools/skin/SkinGenerator.cpp
                                      ${CMAKE_SOURCE_DIR}/tools/skin/Font.cpp
                                      ${CMAKE_SOURCE_DIR}/src/platform/FreeImageHandle.cpp
                                      ${CMAKE_SOURCE_DIR}/src/platform/FreshPages.cpp
                                      ${CMAKE_SOURCE_DIR}/src/platform/ParallelRows.cpp)
target_include_directories(tessaro_skin_generator PRIVATE ${CMAKE_SOURCE_DIR}/src ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(tessaro_skin_generator PRIVATE ${FREEIMAGE_LIBRARY} Threads::Threads)
target_compile_options(tessaro_skin_generator PRIVATE -Wall -Wextra)

set(TESSARO_SKIN_DIR ${TESSARO_PROGRAM_DIR}/img)
set(skin_stamp ${CMAKE_BINARY_DIR}/skin-pictures.stamp)
add_custom_command(
  OUTPUT ${skin_stamp}
  COMMAND tessaro_skin_generator --out ${TESSARO_SKIN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${skin_stamp}
  DEPENDS tessaro_skin_generator
  COMMENT "Drawing the skin pictures into ${TESSARO_SKIN_DIR}"
  VERBATIM)
set(skin_outputs ${skin_stamp})

set(TESSARO_WORLD_MAP_SOURCE /usr/share/xplanet/images/earth.jpg
    CACHE FILEPATH "Equirectangular world map copied into img/ as earthmap.jpg")
if(EXISTS ${TESSARO_WORLD_MAP_SOURCE})
  add_custom_command(
    OUTPUT ${TESSARO_SKIN_DIR}/earthmap.jpg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSARO_SKIN_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${TESSARO_WORLD_MAP_SOURCE} ${TESSARO_SKIN_DIR}/earthmap.jpg
    DEPENDS ${TESSARO_WORLD_MAP_SOURCE}
    VERBATIM)
  list(APPEND skin_outputs ${TESSARO_SKIN_DIR}/earthmap.jpg)
else()
  message(WARNING "${TESSARO_WORLD_MAP_SOURCE} is missing (package xplanet-images, see tools/setup.sh): "
                  "the world map will have no picture")
endif()

add_custom_target(tessaro_skin ALL DEPENDS ${skin_outputs})
add_dependencies(tessaro tessaro_skin)

# A sheet of every picture at 1x and 3x, to look the skin over: cmake --build <build> --target skin_contact_sheet
add_custom_target(skin_contact_sheet
  COMMAND tessaro_skin_generator --contact-sheet ${CMAKE_BINARY_DIR}/skin-contact-sheet.png
  DEPENDS tessaro_skin_generator
  COMMENT "Writing ${CMAKE_BINARY_DIR}/skin-contact-sheet.png"
  VERBATIM)
