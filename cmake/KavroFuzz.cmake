# Fuzz targets: one executable per fuzz/*.cpp, built with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, in a build folder of its own:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKAVRO_FUZZ=ON -DKAVRO_TESTS=OFF -DKAVRO_BENCH=OFF
#   cmake --build build-fuzz --target plan_reader_fuzz
# The model libraries are instrumented for coverage and sanitized along with the targets.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KAVRO_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

set(KAVRO_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
foreach(library IN LISTS KAVRO_MODEL_LIBRARIES)
  target_compile_options(${library} PRIVATE ${KAVRO_SANITIZERS} -fsanitize=fuzzer-no-link)
  target_link_options(${library} INTERFACE -fsanitize=address,undefined)
endforeach()

file(GLOB KAVRO_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
foreach(source IN LISTS KAVRO_FUZZ_SOURCES)
  get_filename_component(target ${source} NAME_WE)
  add_executable(${target} ${source})
  target_compile_options(${target} PRIVATE ${KAVRO_SANITIZERS} -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  kavro_link_included(${target} PRIVATE ${source})
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
endforeach()

# The collection the plan reader seeds' library references name ("fuzz"), in the fuzz build's program
# folder, where the reader looks for collections.
configure_file(${CMAKE_SOURCE_DIR}/fuzz/plan_reader_collection.col
               ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Lib/fuzz.col COPYONLY)

# The plan reader's target reads train lines against the shipped rolling stock.
if(TARGET kavro_libraries AND TARGET plan_reader_fuzz)
  add_dependencies(plan_reader_fuzz kavro_libraries)
endif()
