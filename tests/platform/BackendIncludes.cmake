# Fails when a source above the platform layer includes a window-system or GL
# context header (EGL, GLX, SDL) or one of the platform's back-end headers:
# the engine and the game ask platform/ what they need to know about the
# back-end, so that either back-end can run them.
#
#   cmake -DROOT=<source folder> -P BackendIncludes.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source folder) is not set")
endif()

set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](EGL/|GL/glx|SDL|platform/headless/|platform/sdl/)")
set(offenders)
foreach(dir libs Classes)
  file(GLOB_RECURSE sources "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.hpp" "${ROOT}/${dir}/*.c" "${ROOT}/${dir}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "${pattern}")
    foreach(line ${lines})
      file(RELATIVE_PATH name "${ROOT}" "${source}")
      list(APPEND offenders "  ${name}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "back-end headers included above platform/ (ask the platform instead, as platform/GLSurface.h offers):\n${text}")
endif()
message(STATUS "no back-end header is included under libs/ or Classes/")
