# Charts of accounts, the accounts CSV and the text cleaner every file writer uses.
target_sources(kolvar_core PRIVATE
    chartsofaccounts.cpp chartsofaccounts.h
    textcleaning.cpp textcleaning.h
)
