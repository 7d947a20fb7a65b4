# Power history (store, recorder, date ranges, calculator): add_library(AmporaHistory ...)
