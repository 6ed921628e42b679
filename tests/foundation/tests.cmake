kolvar_add_test(foundation csvparser)
kolvar_add_test(foundation calendardate)
kolvar_add_test(foundation dateutilities)
kolvar_add_test(foundation base64)
