kolvar_add_test(app backup)
kolvar_add_test(app processend)
kolvar_add_test(app storage)
kolvar_add_ui_test(app startup)
kolvar_add_test(app startupsequence)
kolvar_add_test(app fileopen)
kolvar_add_test(app singleinstance)
kolvar_add_ui_test(app exchange)
# Every writer on a real full disk, and who may read what they write.
kolvar_add_ui_test(app fullwrites)
kolvar_add_test(app charts)
target_link_libraries(tst_charts PRIVATE kolvar_charts)
kolvar_add_ui_test(app hostilefiles)
# The endings and the replacing roads met while a question or an entry is open.
kolvar_add_ui_test(app endings)
# The screenshot driver of the database's alerts for scripts/shots; not a test.
add_executable(alertshots shots/alertshots.cpp)
target_link_libraries(alertshots PRIVATE kolvar_ui Qt6::Test)
target_include_directories(alertshots PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The real program on a virtual screen (Xvfb), ended by stop signals and by Strg+Q.
find_package(X11 REQUIRED)
kolvar_add_ui_test(app shutdown)
target_link_libraries(tst_shutdown PRIVATE X11::X11 X11::Xtst)
target_compile_definitions(tst_shutdown PRIVATE KOLVAR_PROGRAM="$<TARGET_FILE:kolvar>")
add_dependencies(tst_shutdown kolvar)
# Where the real program's windows go under a window manager (openbox on Xvfb), read from the X
# server, the program driven by keys and clicks as a user drives it.
kolvar_add_test_program(app windowplaces)
target_link_libraries(tst_windowplaces PRIVATE kolvar_ui X11::X11 X11::Xtst)
target_compile_definitions(tst_windowplaces PRIVATE KOLVAR_PROGRAM="$<TARGET_FILE:kolvar>")
add_dependencies(tst_windowplaces kolvar)
# Twenty rounds per road take a while: the roads run in groups side by side, each process with
# its own screen, window manager, home and program. A group's functions run in the order given.
# The groups start first, as the longest tests of the run.
function(kolvar_windowplaces group)
    kolvar_run_test(app/windowplaces/${group} tst_windowplaces ${ARGN})
    set_tests_properties(app/windowplaces/${group} PROPERTIES COST 1000)
endfunction()
kolvar_windowplaces(entry mainWindowStaysPut)
kolvar_windowplaces(preview mainWindowStaysPutBehindReportPreview)
kolvar_windowplaces(reopen windowsReopenWhereLeft windowsReopenWhereLeftAfterRestart)
# The small screen needs the frames the preferences' quit stored on the large one.
kolvar_windowplaces(preferences
    preferencesReopenWhereLeft smallScreenFreeArea newsletterPanelInFront)
kolvar_windowplaces(drag backgroundTapLeavesWindowStill)
kolvar_windowplaces(onscreen windowsOpenOnScreen)
kolvar_windowplaces(keyboard openedWindowsTakeKeyboard)
