# The browser build (Emscripten, through tools/build-web.sh): the engine, the game and the
# `voyage` program as WebAssembly, linked against the libraries built from Debian's sources
# in VOYAGE_WEB_PREFIX, with the asset pack of a native build preloaded, and the page of
# host/web/site beside them in ${CMAKE_BINARY_DIR}/../site.
set(VOYAGE_WEB_PREFIX "" CACHE PATH "where tools/build-web.sh installed the libraries")
set(VOYAGE_ASSET_PACK "" CACHE PATH "the asset pack of a native build (build/asset_pack)")
set(VOYAGE_SITE_DIR ${CMAKE_BINARY_DIR}/../site CACHE PATH "where the site is written")
if(NOT IS_DIRECTORY "${VOYAGE_WEB_PREFIX}/lib" OR NOT IS_DIRECTORY "${VOYAGE_ASSET_PACK}")
  message(FATAL_ERROR "set VOYAGE_WEB_PREFIX and VOYAGE_ASSET_PACK (tools/build-web.sh does)")
endif()
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${font})
  message(FATAL_ERROR "${font} not found: install fonts-dejavu-core")
endif()

# The scene loader reports format errors by exception.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The libraries by full path: a -l name would be taken for one of Emscripten's own ports,
# which it would try to download.
set(p ${VOYAGE_WEB_PREFIX})
add_library(voyage_web_libraries INTERFACE)
# engine/net/web holds the fetch backend's stand-in for curl/curl.h.
target_include_directories(voyage_web_libraries INTERFACE ${CMAKE_SOURCE_DIR}/engine/net/web
                           ${p}/include/SDL2 ${p}/include/pixman-1 ${p}/include)
target_link_libraries(voyage_web_libraries INTERFACE
  ${p}/lib/libSDL2_mixer.a ${p}/lib/libSDL2_ttf.a ${p}/lib/libharfbuzz.a ${p}/lib/libfreetype.a ${p}/lib/libSDL2_image.a
  ${p}/lib/libSDL2.a ${p}/lib/libjansson.a ${p}/lib/libpixman-1.a ${p}/lib/libdeflate.a)

add_library(voyage_engine STATIC)
target_include_directories(voyage_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(voyage_engine PUBLIC voyage_web_libraries)
foreach(dir core action director event scenefile render audio net platform)
  file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/${dir}/*.cpp)
  target_sources(voyage_engine PRIVATE ${dir_sources})
endforeach()
# The fetch backend takes the place of the libcurl worker thread.
get_target_property(engine_sources voyage_engine SOURCES)
list(REMOVE_ITEM engine_sources ${CMAKE_SOURCE_DIR}/engine/net/transfer_worker.cpp)
set_property(TARGET voyage_engine PROPERTY SOURCES ${engine_sources}
             ${CMAKE_SOURCE_DIR}/engine/net/web/fetch_transfer.cpp)

add_library(voyage_game STATIC)
target_link_libraries(voyage_game PUBLIC voyage_engine)
foreach(dir shell components promotion frame menus activities)
  file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  target_sources(voyage_game PRIVATE ${dir_sources})
endforeach()

file(GLOB host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/*.cpp
     ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
list(REMOVE_ITEM host_sources ${CMAKE_SOURCE_DIR}/host/main.cpp)
add_executable(voyage ${host_sources})
target_link_libraries(voyage PRIVATE voyage_game)
target_compile_definitions(voyage PRIVATE VOYAGE_DEFAULT_ASSET_DIR="/assets")
set_target_properties(voyage PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${VOYAGE_SITE_DIR})
# No threads: the frame loop waits in SDL_Delay, which ASYNCIFY turns into a return to
# the browser's event loop. The page starts main itself once the data folder is loaded
# from IndexedDB, and keeps the runtime after it returns, to read the run's files.
target_link_options(voyage PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS','ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
  --js-library ${CMAKE_SOURCE_DIR}/host/web/voyage_library.js
  "SHELL:--preload-file ${VOYAGE_ASSET_PACK}@/assets"
  "SHELL:--preload-file ${font}@${font}")
set_property(TARGET voyage APPEND PROPERTY LINK_DEPENDS ${VOYAGE_ASSET_PACK}
             ${CMAKE_SOURCE_DIR}/host/web/voyage_library.js)

# The page around it.
file(GLOB site_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/site/*)
set(site_outputs "")
foreach(f ${site_files})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${VOYAGE_SITE_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${f} ${VOYAGE_SITE_DIR}/${name}
                     DEPENDS ${f} VERBATIM)
  list(APPEND site_outputs ${VOYAGE_SITE_DIR}/${name})
endforeach()
add_custom_target(voyage_site ALL DEPENDS voyage ${site_outputs})
