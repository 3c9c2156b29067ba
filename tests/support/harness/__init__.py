"""The harness of the tests that run the real programs: the end-to-end tests, the bot's match
tests, the package checks and the match benchmark. It starts the programs (the server, clients on
private X displays, wine prefixes), presses keys and sends close requests, reads the screen and the
records, and on a failure prints what every program it started printed and how the test's
programs stood at the failure (their states, the windows of its displays, their stacks).

The tests find it on PYTHONPATH (tests/support), which CTest and scripts/bench.sh set. Its parts:
  entry     test_main: the main() of every script (its command line, log folder, failure
            report and exit status)
  report    Failure, check, wait_until, poll_until, stop_process, report_failure,
            watch_process
  xdisplay  Xvfb, send_close_request, display_env, x_server_command
  programs  Server, Client, WinePrefix, mount_propagation, runs_under_wine
  screen    the wells, banners and colours of a client's picture
  record    the opening and the 812-byte record, packed and unpacked
  glyphs    words in a picture read back with the glyph sheet
  peer      ScriptedPeer, ScriptedServer: one end of a match connection, played by the test
  players   the bot started and finished, and the programs of a test ended whatever happened
  lab       network namespaces on a bridge, the programs of one run in them, a process's figures
"""
from harness.report import (Failure, check, poll_until, report_failure,  # noqa: F401
                            started_programs, stop_process, tail, wait_until, watch_process)
from harness.xdisplay import Xvfb, display_env, send_close_request, x_server_command  # noqa: F401
from harness.programs import Client, Server, WinePrefix, mount_propagation, runs_under_wine  # noqa: F401
from harness.screen import (BLOCK_COLOURS, CLEAR, LOSER_FILL, NATIVE_AREA, OPPONENT_BANNER_POINT,  # noqa: F401
                            OWN_BANNER_POINT, START_FILL, WINNER_FILL, banner, cell_centres,
                            cell_grid, cell_type, check_layout, check_start_banner, close_to, compare_wells,
                            differing_pixels, filled, on_cell_edge, opponent_grid, own_grid,
                            same_well_on_both, shows_play)
from harness.record import (EMPTY, LOST, PLAYING, RECORD_BYTES, WELL_CELLS, WON, Record,  # noqa: F401
                            pack_opening, pack_record, unpack_record)
from harness.glyphs import read_centred_line, read_centred_lines, read_line, sheet_masks  # noqa: F401
from harness.players import Programs, end_program, finish_bot, serve_player_one, start_bot  # noqa: F401
from harness.runs import PR_SET_CHILD_SUBREAPER, PidProcess, adopted_clients, new_run_of  # noqa: F401
