# Writes build_info.cpp (OUTPUT) with the version, the compiler and the source's git
# commit; run at every build so that the commit stays current, and rewrites the file
# only when its text changes, so that nothing relinks for nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
  set(commit "")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(changes)
    string(APPEND commit "+changes")
  endif()
endif()
set(text "// Written by cmake/build_info.cmake.\n#include \"build_info.h\"\n\n")
string(APPEND text "const char* const orbenal::kBuildVersion = \"${VERSION}\";\n")
string(APPEND text "const char* const orbenal::kBuildCompiler = \"${COMPILER}\";\n")
string(APPEND text "const char* const orbenal::kBuildCommit = \"${commit}\";\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
