#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: in a build with AddressSanitizer and UBSan the
# headless tests (one process), the GUI tests and a start of the editor, then the Release build's headless and GUI
# tests through CTest (the GUI ones each under its own Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
tools/check-layers.sh
tools/check-float-conversions.sh
jobs=$(nproc)
export GSETTINGS_BACKEND=memory

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

if [ "${TESSARO_SKIP_SANITIZERS:-0}" != 1 ]; then
  # The toolkit's own libraries keep memory until exit; leak reports would be theirs.
  export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_SANITIZE=ON -DTESSARO_BUILD_BENCH=OFF >/dev/null
  cmake --build build-sanitize --target tessaro tessaro_tests tessaro_gui_tests -j "$jobs"
  # One process for all headless tests: the sanitizers check the code, not the start-up of 600 processes.
  echo "Headless tests under AddressSanitizer and UBSan:"
  build-sanitize/tests/tessaro_tests --gtest_brief=1
  # The GUI tests that open every dialog and every page of the main window, and the editor executable started as a
  # user starts it; a report ends its test's process, so it fails the test. All GUI tests under the sanitizers take
  # about 14 minutes on two cores, more than the test command's time allows beside two builds: the others (the
  # handlers, operations and lists driven in depth) run here with TESSARO_SANITIZE_ALL_GUI=1.
  echo "GUI tests of every dialog and page, and the editor's start, under AddressSanitizer and UBSan:"
  every_dialog_and_page='^(AboutBox|ConfigDialogTest|DialogKeys|SetFolderDialogs|ImportDialogTest|PlateImportDialogTest'
  every_dialog_and_page+='|ObjectDialog|ObjectMap|Location|MyAddMultibleLightsDialog|MainWindowShows|RefreshPanel'
  every_dialog_and_page+='|MapImagesFrame|Browser|FullViewerWindow|EditorStart)\.|^EditorInUse\.EveryText'
  if [ "${TESSARO_SANITIZE_ALL_GUI:-0}" = 1 ]; then
    every_dialog_and_page=.
  fi
  ctest --test-dir build-sanitize -L gui -R "$every_dialog_and_page" -j "$jobs" --output-on-failure
fi

ctest --test-dir build -j "$jobs" --output-on-failure
