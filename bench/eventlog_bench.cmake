# eventlog_bench: tag changes from 8 threads through the log server into real files, against the
# same changes with no log server; and the alarm flood of 2,000 records a second.
if(TARGET HalyardCoreEventLog)
  add_executable(eventlog_bench ${CMAKE_CURRENT_LIST_DIR}/eventlog_bench.cpp)
  target_link_libraries(eventlog_bench PRIVATE HalyardCoreEventLog)
endif()
