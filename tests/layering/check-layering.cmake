# Builds the layering probes: the QtCore one must compile, the others must not.
function(build_probe target result)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  set(${result} ${rc} PARENT_SCOPE)
endfunction()

build_probe(layering_probe_core rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a QtCore include does not compile with the engine's rules")
endif()
foreach(probe widgets gui)
  build_probe(layering_probe_${probe} rc)
  if(rc EQUAL 0)
    message(FATAL_ERROR "a ${probe} include compiles with the engine's rules")
  endif()
endforeach()
message(STATUS "engine layering holds: QtCore only")
