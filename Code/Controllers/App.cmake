# The application controller: add_library(AmporaApp ...); link it into Ampora from here.
