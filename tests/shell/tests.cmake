kolvar_add_test(shell shellcore)
kolvar_add_ui_test(shell forms shell/formserver.h)
kolvar_add_ui_test(shell mainwindow)
kolvar_add_ui_test(shell entryroad)
target_compile_definitions(tst_mainwindow PRIVATE KOLVAR_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(tst_mainwindow kolvar_manual)
# The screenshot driver of scripts/shots; not a test.
add_executable(kolvar_shots shots/shots.cpp)
target_link_libraries(kolvar_shots PRIVATE kolvar_ui Qt6::Test)
