kolvar_add_test(journal yearreports)
kolvar_add_test(journal reportpdf)
kolvar_add_ui_test(journal journalwindow)
kolvar_add_test(journal yearfiles)
