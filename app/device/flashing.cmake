# The flashing job: runs the uploader and judges its outcome.
add_library(app_flashing STATIC
  ${CMAKE_CURRENT_LIST_DIR}/flashing_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flashing_job.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flashing_outcome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uploader_output_decoder.cpp
)
target_include_directories(app_flashing PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(app_flashing PUBLIC wizard_core app_payload Qt6::Core)
