# Installs the build into a fresh prefix, compiles every installed header on its own, builds the
# off-screen example as a project of its own with find_package(orvista) against that prefix only, runs
# it and checks the PNG it writes: the installed headers are complete and what they declare links.
#   cmake -DBUILD_DIR=... -DEXAMPLE_DIR=... -DWORK_DIR=... -DCXX_COMPILER=... [-DSANITIZER_FLAGS=...]
#         -P InstalledExampleTest.cmake
# SANITIZER_FLAGS: the sanitizer options the libraries were built with; the example needs them too,
# or the sanitizer's runtime would not come first in its list of libraries.
foreach(variable BUILD_DIR EXAMPLE_DIR WORK_DIR CXX_COMPILER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(prefix ${WORK_DIR}/prefix)
set(image ${WORK_DIR}/scene.png)
set(width 320)
set(height 240)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run("Installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# Every installed header compiles on its own against the prefix: none leans on a private one.
set(headerCheck ${WORK_DIR}/header-check)
file(GLOB installedHeaders ${prefix}/include/orvista/*.h)
set(sources "")
foreach(header ${installedHeaders})
  get_filename_component(name ${header} NAME_WE)
  file(WRITE ${headerCheck}/${name}.cpp "#include <orvista/${name}.h>\n")
  string(APPEND sources " ${name}.cpp")
endforeach()
file(WRITE ${headerCheck}/CMakeLists.txt "cmake_minimum_required(VERSION 3.18)
project(OrvistaHeaderCheck LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(orvista REQUIRED)
add_library(header-check OBJECT ${sources})
target_link_libraries(header-check PRIVATE orvista::orvista)
")
run("Configuring the header check" ${CMAKE_COMMAND} -S ${headerCheck} -B ${headerCheck}/build
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("Compiling every installed header" ${CMAKE_COMMAND} --build ${headerCheck}/build --parallel 4)

run("Configuring the example" ${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DCMAKE_CXX_FLAGS=${SANITIZER_FLAGS}"
  "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZER_FLAGS}")
run("Building the example" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run("Running the example" ${WORK_DIR}/build/offscreen-scene ${image} ${width} ${height})

# A PNG starts with its 8-byte signature and the IHDR chunk: length, type, then width and height as
# big-endian 32-bit numbers at bytes 16 to 23.
if(NOT EXISTS ${image})
  message(FATAL_ERROR "The example wrote no image")
endif()
file(READ ${image} header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 8 widthHex)
string(SUBSTRING "${header}" 40 8 heightHex)
math(EXPR imageWidth "0x${widthHex}")
math(EXPR imageHeight "0x${heightHex}")
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT imageWidth EQUAL width OR NOT imageHeight EQUAL height)
  message(FATAL_ERROR "The image is not a ${width} x ${height} PNG: header ${header}")
endif()
