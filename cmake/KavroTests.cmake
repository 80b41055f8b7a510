# One GoogleTest executable per folder (tests/<folder>/*.cpp), labelled with the folder name,
# one more per folder for OpenGL tests (tests/<folder>/gl/*.cpp) labelled "<folder>_gl", each on an X server
# of its own (scripts/with_window_manager.sh --bare), and one for tests
# under a window manager (tests/<folder>/wm/*.cpp) labelled "<folder>_gl_wm": each of those runs on an X
# server of its own that openbox manages (scripts/with_window_manager.sh).
find_package(GTest REQUIRED)
include(GoogleTest)

set(KAVRO_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/test-output)

# Shared test support: every tests/*.cpp (main, paths, scripted fakes) goes into one library.
file(GLOB KAVRO_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
add_library(kavro_test_main STATIC ${KAVRO_TEST_SUPPORT_SOURCES})
# The Qt modules tests use themselves (a local server, a private session bus, printers, SVG and OpenGL
# pictures they read back).
target_link_libraries(kavro_test_main PUBLIC Qt6::Widgets Qt6::Network Qt6::DBus Qt6::PrintSupport Qt6::Svg Qt6::OpenGL
  GTest::gtest GTest::gmock Qt6::Test)
# The support headers are part of every test's includes, so the libraries they name are linked publicly.
kavro_link_included(kavro_test_main PUBLIC ${KAVRO_TEST_SUPPORT_SOURCES})
target_compile_definitions(kavro_test_main PUBLIC
  KAVRO_TEST_OUTPUT_DIR="${KAVRO_TEST_OUTPUT_DIR}"
  KAVRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KAVRO_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin")

# A test executable links the folder libraries its sources (and the test headers they include) include.
function(kavro_test_target name folder sources label platform)
  add_executable(${name} ${sources})
  # An optional sixth argument runs the tests through a wrapper (read when the tests are discovered).
  if(ARGC GREATER 5)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARGV5}")
  endif()
  target_link_libraries(${name} PRIVATE kavro_test_main)
  kavro_link_included(${name} PRIVATE ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # gtest_discover_tests passes list properties apart, so each test gets one label and one variable;
  # the test main sets the rest of the environment (private runtime and data folders, null sound).
  # Labels are matched as regular expressions: "viewer3d_gl" answers both -L viewer3d and -L gl.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 30
    DISCOVERY_MODE PRE_TEST
    PROPERTIES
      LABELS "${label}"
      ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
endfunction()

foreach(folder IN ITEMS platform ${KAVRO_FOLDERS})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(test_sources)
    kavro_test_target(${folder}_tests ${folder} "${test_sources}" "${folder}" offscreen)
  endif()
  file(GLOB gl_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/gl/*.cpp)
  if(gl_sources)
    # Each OpenGL test has an X server of its own: no other test's window takes its keys or its place.
    kavro_test_target(${folder}_gl_tests ${folder} "${gl_sources}" "${folder}_gl" xcb
      "${CMAKE_SOURCE_DIR}/scripts/with_window_manager.sh;--bare")
  endif()
  file(GLOB wm_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/wm/*.cpp)
  if(wm_sources)
    kavro_test_target(${folder}_wm_tests ${folder} "${wm_sources}" "${folder}_gl_wm" xcb
      ${CMAKE_SOURCE_DIR}/scripts/with_window_manager.sh)
  endif()
endforeach()

# Folders depend one way: a model file never includes a folder above its own.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME IncludeOrder COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check_includes.py ${CMAKE_SOURCE_DIR})
set_tests_properties(IncludeOrder PROPERTIES LABELS "foundation")
# The include check's rules, case by case.
add_test(NAME IncludeOrderRules COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check_includes_test.py)
set_tests_properties(IncludeOrderRules PROPERTIES LABELS "foundation")

# The libraries enforce the order too: a program linked to kavro_layout that calls a mainwindow function
# fails to link. The probe is built only by this test; passing means the link failed on that call.
add_executable(upward_call_probe EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/layering/upward_call_probe.cpp)
target_link_libraries(upward_call_probe PRIVATE kavro_layout)
set_target_properties(upward_call_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME UpwardCallFailsToLink
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target upward_call_probe)
set_tests_properties(UpwardCallFailsToLink PROPERTIES LABELS "foundation" TIMEOUT 120
  PASS_REGULAR_EXPRESSION "undefined reference to [`']GetDrawFlags"
  FAIL_REGULAR_EXPRESSION "error: [^\n]*(No such file|was not declared)")

# And every folder library's symbol table: nothing it leaves undefined is defined only further up.
set(KAVRO_LIBRARY_FILES_IN_ORDER)
foreach(library IN LISTS KAVRO_MODEL_LIBRARIES KAVRO_UI_LIBRARIES)
  list(APPEND KAVRO_LIBRARY_FILES_IN_ORDER $<TARGET_FILE:${library}>)
endforeach()
add_test(NAME LibraryOrder COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check_library_order.py
  ${KAVRO_LIBRARY_FILES_IN_ORDER})
set_tests_properties(LibraryOrder PROPERTIES LABELS "foundation")

# Changes of the plan go through an edit: no undo push and no write through the document's baseboard
# outside layout/. The second test runs the check's own cases.
add_test(NAME PlanEditRoad COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check_plan_edits.py ${CMAKE_SOURCE_DIR})
add_test(NAME PlanEditRoadCases COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check_plan_edits.py --self-test)
set_tests_properties(PlanEditRoad PlanEditRoadCases PROPERTIES LABELS "foundation")

# Scenarios: the built program started in an X server of its own and driven with the real mouse and
# keyboard (xdotool); screenshots go to test-output/scenario/. Exit code 77: a tool is missing.
file(GLOB KAVRO_SCENARIOS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scenario/*_scenario.py)
# A new user's first train also belongs to the main window's OpenGL tests: its pictures go with theirs.
foreach(scenario IN LISTS KAVRO_SCENARIOS)
  get_filename_component(scenario_name ${scenario} NAME_WE)
  set(scenario_output ${KAVRO_TEST_OUTPUT_DIR}/scenario)
  set(scenario_labels "scenario")
  if(scenario_name STREQUAL "first_train_scenario")
    set(scenario_output ${KAVRO_TEST_OUTPUT_DIR}/mainwindow)
    set(scenario_labels "scenario;mainwindow_gl")
  endif()
  add_test(NAME Scenario.${scenario_name}
    COMMAND Python3::Interpreter ${scenario} $<TARGET_FILE:kavroplan> ${scenario_output})
  set_tests_properties(Scenario.${scenario_name} PROPERTIES LABELS "${scenario_labels}" TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()

# The start-up probe the start-up benchmark relies on: started with it, the program ends by itself at its
# first idle moment after the main window was painted and reports the moment and its memory.
add_test(NAME StartupProbeReportsIdle COMMAND $<TARGET_FILE:kavroplan>)
set_tests_properties(StartupProbeReportsIdle PROPERTIES LABELS "mainwindow" TIMEOUT 120
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KAVROPLAN_STARTUP_PROBE=1;KAVROPLAN_DATA_DIR=${KAVRO_TEST_OUTPUT_DIR}/startup-probe-data"
  PASS_REGULAR_EXPRESSION "startup-probe idle_ns=[1-9][0-9]* peak_rss_kb=[1-9][0-9]* rss_kb=[1-9][0-9]*\n")
