# tag_exchange_bench: publishing, delivery and the start-up read of the tag exchange between a
# daemon and ten web-server sides on loopback, beside in-process references of the same run.
if(TARGET HalyardCoreTags)
  add_executable(tag_exchange_bench ${CMAKE_CURRENT_LIST_DIR}/tag_exchange_bench.cpp)
  target_link_libraries(tag_exchange_bench PRIVATE HalyardCoreTags)
endif()
