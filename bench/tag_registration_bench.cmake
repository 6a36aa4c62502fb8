# tag_registration_bench: the start-up registration of a project's tags on one communication
# (plan, then registration), timed at growing sizes against the smallest run.
if(TARGET HalyardCorePlc)
  add_executable(tag_registration_bench ${CMAKE_CURRENT_LIST_DIR}/tag_registration_bench.cpp)
  target_link_libraries(tag_registration_bench PRIVATE HalyardCorePlc)
  target_include_directories(tag_registration_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests
    ${CMAKE_SOURCE_DIR}/tests/runtime/plc ${CMAKE_SOURCE_DIR}/comm/core/include)
endif()
