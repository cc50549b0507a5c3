# Every outside library the project links, found once here as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
# Command lines of the programs (the stand-in alone).
find_package(CLI11 REQUIRED)

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pango pangocairo pangoft2 fontconfig freetype2 harfbuzz)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# Property lists (the layout chooser's category list).
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
# Audio decoding for the music player (MP3, AAC in M4A), resampled to the output's format.
pkg_check_modules(AVCODEC REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The command lines of the programs (header-only).
find_package(CLI11 2 REQUIRED)

if(FOLIO_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Reading QR codes back from their pictures (tests only).
  pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
  # the build checks in tests/CMakeLists.txt are Python scripts
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()
if(FOLIO_BENCH)
  find_package(benchmark REQUIRED)
endif()
