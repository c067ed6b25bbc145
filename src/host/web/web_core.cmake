# The page's plain C++ (no Emscripten in it): the canvas's picture, the PNG
# writer, the keys, the sound pump, the URL options and the ending line.
# The page is built from it, and the native tests test it.
set(tavorin_web_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(tavorin_web_core STATIC
  ${tavorin_web_dir}/canvas_painter.cpp ${tavorin_web_dir}/ending.cpp ${tavorin_web_dir}/speaker_pump.cpp ${tavorin_web_dir}/stored_png.cpp ${tavorin_web_dir}/url_options.cpp
  ${tavorin_web_dir}/web_keys.cpp)
tavorin_target(tavorin_web_core)

if(EMSCRIPTEN)
  # The host pieces the page shares with the binary: the command line, the
  # session, the frontend table, the mailbox, the key queue, the looks and
  # the speaker's renderer. Not the session's outputs (session_outputs.cpp:
  # standard output, the recorders, getrusage) nor the signal watcher, which
  # are POSIX's.
  set(host_dir ${PROJECT_SOURCE_DIR}/src/host)
  file(GLOB look_sources CONFIGURE_DEPENDS ${host_dir}/look/*.cpp)
  target_sources(tavorin_web_core PRIVATE ${host_dir}/options.cpp ${host_dir}/option_table.cpp ${host_dir}/message_text.cpp
                 ${host_dir}/session.cpp ${host_dir}/frontend_table.cpp ${host_dir}/headless/headless_frontend.cpp
                 ${host_dir}/frame_mailbox.cpp ${host_dir}/host_keyboard.cpp ${look_sources}
                 ${host_dir}/window/speaker_renderer.cpp)
  # The page's build has the web frontend's row (web_frontend.cpp).
  target_compile_definitions(tavorin_web_core PUBLIC TAVORIN_VERSION="${PROJECT_VERSION}" TAVORIN_HAVE_WEB=1)
  # CLI11 is header-only: Debian's headers, seen apart from the host's
  # others, which must not mix with Emscripten's.
  find_path(TAVORIN_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TAVORIN_CLI11_DIR)
    message(FATAL_ERROR "CLI11's headers are missing (Debian: libcli11-dev)")
  endif()
  file(COPY ${TAVORIN_CLI11_DIR}/CLI DESTINATION ${CMAKE_BINARY_DIR}/cli11-include)
  target_include_directories(tavorin_web_core SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/cli11-include)
  target_link_libraries(tavorin_web_core PUBLIC tavorin_demo)
else()
  target_link_libraries(tavorin_web_core PUBLIC tavorin_host)
  if(NOT TAVORIN_WINDOW)
    target_sources(tavorin_web_core PRIVATE ${PROJECT_SOURCE_DIR}/src/host/window/speaker_renderer.cpp)
  endif()
endif()
