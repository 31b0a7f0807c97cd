# Runs one fuzz target for SECONDS from a fresh seed corpus; fails on any finding.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/pe_version ${WORK}/compat_list ${WORK}/artifacts)
execute_process(COMMAND ${SEEDER} ${WORK}/pe_version ${WORK}/compat_list RESULT_VARIABLE seeded)
if(NOT seeded EQUAL 0)
  message(FATAL_ERROR "seed corpus not written")
endif()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=1024
                        -artifact_prefix=${WORK}/artifacts/ ${WORK}/${TARGET}
                RESULT_VARIABLE found)
if(NOT found EQUAL 0)
  message(FATAL_ERROR "the fuzzer found a fault; see ${WORK}/artifacts")
endif()
