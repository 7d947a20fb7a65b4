# Test programs of this area: ampora_add_test(...)
