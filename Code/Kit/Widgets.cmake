# View and controller bases: add_library(AmporaKitWidgets ...)
