kolvar_add_test(statement reporttext)
kolvar_add_test(statement vatfigures)
kolvar_add_test(statement statementdocument)
kolvar_add_test(statement elsterhandoff)
kolvar_add_ui_test(statement voranmeldungwindow)
# The window on a small and a large screen of their own.
kolvar_add_ui_test(statement voranmeldungfit)

# The screenshot driver of scripts/shots-reports (not a test).
add_executable(kolvar_reportshots statement/reportshots.cpp)
target_link_libraries(kolvar_reportshots PRIVATE kolvar_core kolvar_ui)
