# The font tests read the character maps of the embedded font files with FreeType, the library
# that draws them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PELLIX_TEST_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(${target} PRIVATE PkgConfig::PELLIX_TEST_FREETYPE)
