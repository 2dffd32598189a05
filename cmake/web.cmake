# The web player: the engine and the platform pieces that port, built with
# emscripten for the browser (scripts/build-web.sh configures it).
# libarchive, loaded at run time on the desktop, is linked in here.
#
# Left out, behind the seam: GTK, fontconfig, libwebsockets (the desktop
# window, the font list, text out) and MP3 (platform/web/web_mp3.cpp).
# libav and FluidSynth are loaded at run time on the desktop; here their
# headers give the loaders their declarations
# (VELQ_WEB_DECLARATIONS) and the load fails in the browser, which the game
# says and plays on without, as on a machine without them.
set(VELQ_WEB_DEPS "" CACHE PATH "Where build-web.sh installed the wasm libraries")
set(VELQ_WEB_DECLARATIONS "" CACHE PATH "Headers of the libraries loaded at run time on the desktop")
set(VELQ_WEB_PLAYER_DIR "${CMAKE_BINARY_DIR}/player" CACHE PATH "Where the player's page is put together")
if(NOT VELQ_WEB_DEPS)
  list(GET CMAKE_PREFIX_PATH 0 VELQ_WEB_DEPS)
endif()

# The engine throws its fatal error to the end of the run: exceptions are
# caught. No threads: the browser's main thread runs everything.
add_compile_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)
add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)

add_library(velq_web_libs INTERFACE)
target_include_directories(velq_web_libs SYSTEM INTERFACE ${VELQ_WEB_DEPS}/include ${VELQ_WEB_DEPS}/include/freetype2)
target_link_libraries(velq_web_libs INTERFACE ${VELQ_WEB_DEPS}/lib/libpng16.a ${VELQ_WEB_DEPS}/lib/libjpeg.a
  ${VELQ_WEB_DEPS}/lib/libgif.a ${VELQ_WEB_DEPS}/lib/libfreetype.a ${VELQ_WEB_DEPS}/lib/libarchive.a
  ${VELQ_WEB_DEPS}/lib/libz.a)

file(GLOB_RECURSE VELQ_ENGINE_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp src/shell/*.cpp src/graphics/*.cpp src/text/*.cpp
  src/sound/*.cpp src/persist/*.cpp)
add_library(velq_engine STATIC ${VELQ_ENGINE_SOURCES})
target_include_directories(velq_engine PUBLIC src)

# The mixer and its readers; MP3 (mpg123 on a thread of its own) is not in
# this build, see platform/web/web_mp3.cpp.
add_library(velq_audio STATIC src/platform/audio/lazy_libraries.cpp src/platform/audio/midi_scan.cpp
  src/platform/audio/midi_synth.cpp src/platform/audio/mixer.cpp src/platform/audio/soundfont_reduce.cpp
  src/platform/audio/track_decoder.cpp src/platform/audio/wave_reader.cpp src/platform/audio/wave_source.cpp)
target_include_directories(velq_audio PUBLIC src)
target_include_directories(velq_audio SYSTEM PRIVATE ${VELQ_WEB_DECLARATIONS})

file(GLOB VELQ_PLATFORM_SOURCES CONFIGURE_DEPENDS
  src/platform/common/*.cpp src/platform/cursors/*.cpp src/platform/files/*.cpp src/platform/headless/*.cpp
  src/platform/plugins/*.cpp src/platform/video/*.cpp)
# libarchive is linked here: its table is filled by
# platform/web/web_lazy_archive.cpp in place of the loader.
list(FILTER VELQ_PLATFORM_SOURCES EXCLUDE REGEX "plugins/lazy_archive\\.cpp$")
add_library(velq_platform STATIC ${VELQ_PLATFORM_SOURCES})
target_include_directories(velq_platform PUBLIC src)
target_include_directories(velq_platform SYSTEM PRIVATE ${VELQ_WEB_DECLARATIONS})
target_link_libraries(velq_platform PUBLIC velq_web_libs velq_audio)
# musl's iconv has Shift_JIS but not CP932: our own table.
target_compile_definitions(velq_platform PRIVATE VELQ_CP932_TABLE=1)

# FreeType draws the glyphs as on the desktop; the face is the font file
# the page ships, in place of fontconfig's choice.
add_library(velq_fonts STATIC src/platform/fonts/freetype_glyphs.cpp)
target_include_directories(velq_fonts PUBLIC src)
target_link_libraries(velq_fonts PUBLIC velq_platform velq_web_libs)

file(GLOB VELQ_CHECK_SOURCES CONFIGURE_DEPENDS src/check/*.cpp)
add_library(velq_check STATIC ${VELQ_CHECK_SOURCES})
target_include_directories(velq_check PUBLIC src)
target_link_libraries(velq_check PUBLIC velq_engine velq_platform)

file(GLOB VELQ_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_executable(velquorin ${VELQ_WEB_SOURCES})
set_target_properties(velquorin PROPERTIES SUFFIX ".js")
target_link_libraries(velquorin PRIVATE velq_check velq_engine velq_fonts velq_platform)
target_compile_definitions(velquorin PRIVATE VELQ_VERSION="${PROJECT_VERSION}")
# Asyncify: the engine's blocking waits hand the browser its turn inside
# emscripten_sleep, so the engine's loops stay as they are. The page fills
# /game before main goes on (web_main.cpp); /persist is IndexedDB's.
target_link_options(velquorin PRIVATE
  -sASYNCIFY "-sASYNCIFY_IMPORTS=['velq_web_wait','velq_web_prepare_game','velq_web_message_box']"
  -sASYNCIFY_STACK_SIZE=262144 -sTOTAL_STACK=4194304 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web -sEXIT_RUNTIME=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','cwrap','UTF8ToString','stringToUTF8','lengthBytesUTF8','HEAPU8']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  --js-library ${CMAKE_SOURCE_DIR}/src/platform/web/web_library.js)
set_property(TARGET velquorin APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/web_library.js)

# The page: the player's files beside the page's own and the font.
set(VELQ_WEB_FONT /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf CACHE FILEPATH
  "The Japanese font the page ships (the one the desktop draws the demo with)")
file(GLOB VELQ_WEB_PAGE_FILES CONFIGURE_DEPENDS src/platform/web/page/*)
add_custom_target(velquorin_web_player ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELQ_WEB_PLAYER_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:velquorin>
    $<TARGET_FILE_DIR:velquorin>/velquorin.wasm ${VELQ_WEB_PLAYER_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELQ_WEB_PAGE_FILES} ${VELQ_WEB_PLAYER_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VELQ_WEB_FONT} ${VELQ_WEB_PLAYER_DIR}/fonts/
  DEPENDS velquorin ${VELQ_WEB_PAGE_FILES}
  COMMENT "Putting the web player together in ${VELQ_WEB_PLAYER_DIR}")
