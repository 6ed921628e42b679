kolvar_add_test(entries vatcalculation)
kolvar_add_test(entries entrysession)
kolvar_add_test(entries amountsplit)
kolvar_add_test(entries yearsandperiods)
