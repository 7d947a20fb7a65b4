# End-to-end tests of the Ampora program: ampora_add_test(...) or add_test(...)
