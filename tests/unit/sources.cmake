# The unit test sources, for the normal build (tests/unit) and the Windows
# build (tests/windows): unit_test_sources run on both; unit_test_unix_sources
# on Unix only, since they need POSIX calls (signals, descriptors, fork) or
# test the terminal side (mouse reports, pastes, frames) of the Unix backend.
# The Windows console's key and pointer tables are pure, so they run on both.
set(unit_test_dir ${CMAKE_CURRENT_LIST_DIR})
set(unit_test_sources
  textutil_test.cpp
  keydecode_test.cpp
  keydecode_text_test.cpp
  keydecode_wait_test.cpp
  decoder_answers_test.cpp
  terminal_string_test.cpp
  glyphs_test.cpp
  colour_way_test.cpp
  probe_test.cpp
  console_test.cpp
  editor_test.cpp
  line_ops_test.cpp
  save_dialogue_test.cpp
  soak_test.cpp
  undo_test.cpp
  notice_test.cpp
  viewport_test.cpp
  key_map_test.cpp
  pointer_map_test.cpp
  input_queue_test.cpp)
set(unit_test_unix_sources
  mouse_report_test.cpp
  pointer_decode_test.cpp
  paste_decode_test.cpp
  frame_test.cpp
  frame_random_test.cpp
  frame_glyph_test.cpp
  frame_ways_test.cpp
  hangup_save_test.cpp
  mouse_test.cpp
  paste_test.cpp
  message_file_test.cpp
  fault_ops.cpp
  save_faults_test.cpp
  save_links_test.cpp
  save_race_test.cpp
  rescue_test.cpp
  load_types_test.cpp)
list(TRANSFORM unit_test_sources PREPEND ${unit_test_dir}/)
list(TRANSFORM unit_test_unix_sources PREPEND ${unit_test_dir}/)
