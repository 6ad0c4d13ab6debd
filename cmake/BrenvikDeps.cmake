# External libraries, all from Debian packages; Clipper and nanosvg come from
# Debian source packages unpacked by scripts/setup.sh into third_party/.
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(glm REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(GTest REQUIRED)
# GEOS answers for the tests what a region of a drawing is: an engine apart from
# the one the program builds its parts with, so the two cannot share a fault.
find_package(GEOS REQUIRED CONFIG)
if(BRENVIK_BENCH)
  find_package(benchmark REQUIRED)
endif()

set(BRENVIK_THIRD_PARTY ${CMAKE_SOURCE_DIR}/third_party)
if(NOT EXISTS ${BRENVIK_THIRD_PARTY}/clipper/clipper.cpp)
  message(FATAL_ERROR "third_party/clipper is missing: run scripts/setup.sh first")
endif()

# Clipper with a Z value in every IntPoint; never Debian's prebuilt library.
add_library(clipper_xyz STATIC ${BRENVIK_THIRD_PARTY}/clipper/clipper.cpp)
target_include_directories(clipper_xyz SYSTEM PUBLIC ${BRENVIK_THIRD_PARTY}/clipper)
target_compile_definitions(clipper_xyz PUBLIC use_xyz)
target_compile_options(clipper_xyz PRIVATE -w)
set_target_properties(clipper_xyz PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(nanosvg INTERFACE)
target_include_directories(nanosvg SYSTEM INTERFACE ${BRENVIK_THIRD_PARTY}/nanosvg)
# The header must be the pristine one with every patch in: a copy patched in
# part, or by hand, compiles and reads drawings otherwise. A change to either
# file configures the build again, and so checks again.
set(BRENVIK_NANOSVG_SUMS ${CMAKE_SOURCE_DIR}/scripts/patches/nanosvg.sha256)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${BRENVIK_NANOSVG_SUMS} ${BRENVIK_THIRD_PARTY}/nanosvg/nanosvg.h)
file(STRINGS ${BRENVIK_NANOSVG_SUMS} brenvik_nanosvg_patched REGEX "^patched ")
string(REGEX REPLACE "^patched +" "" brenvik_nanosvg_patched "${brenvik_nanosvg_patched}")
if(EXISTS ${BRENVIK_THIRD_PARTY}/nanosvg/nanosvg.h)
  file(SHA256 ${BRENVIK_THIRD_PARTY}/nanosvg/nanosvg.h brenvik_nanosvg_sum)
endif()
if(NOT "${brenvik_nanosvg_sum}" STREQUAL "${brenvik_nanosvg_patched}")
  message(FATAL_ERROR "third_party/nanosvg/nanosvg.h is not the pristine header with every patch of "
                      "scripts/patches applied: run scripts/setup.sh")
endif()

# OpenCASCADE (Debian's 7.6) for STEP import: only the import target links it.
# The toolkits are linked by file: the imported targets of Debian's package
# name the TBB development library, which the runtime libraries do not need.
find_package(OpenCASCADE REQUIRED CONFIG)
function(brenvik_occt_toolkits target)
  foreach(tk ${ARGN})
    target_link_libraries(${target} INTERFACE ${OpenCASCADE_LIBRARY_DIR}/lib${tk}.so)
  endforeach()
endfunction()
add_library(occt_step INTERFACE)
target_include_directories(occt_step SYSTEM INTERFACE ${OpenCASCADE_INCLUDE_DIR})
brenvik_occt_toolkits(occt_step
  TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKMesh TKShHealing
  TKXSBase TKSTEP TKSTEPBase TKSTEPAttr TKSTEP209)
# Solids for the import's tests and benchmark are built in code.
add_library(occt_step_fixtures INTERFACE)
target_link_libraries(occt_step_fixtures INTERFACE occt_step)
brenvik_occt_toolkits(occt_step_fixtures TKPrim TKBO TKFillet TKFeat TKOffset)
