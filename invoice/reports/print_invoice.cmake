# The invoice document of one order (inv_print_invoice), kept apart from the
# reports of the generated kind in this directory.
add_library(inv_print_invoice ${CMAKE_CURRENT_LIST_DIR}/print_invoice.cpp)
# The invoice takes its totals from the orders browse's function, and the
# orders browse prints it: the two libraries use each other. Its address
# lines are composed as the customer browse composes them.
target_link_libraries(inv_print_invoice PUBLIC inv_data inv_orders inv_customers rt_app rt_program rt_report rt_report_qt)
target_link_libraries(inv_orders PUBLIC inv_print_invoice)
target_link_libraries(inv_program PUBLIC inv_print_invoice)
mvek_test(inv_print_invoice_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_invoice_test.cpp LIBS inv_print_invoice rt_ui_headless)
mvek_test(inv_print_invoice_command_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_invoice_command_test.cpp)
target_compile_definitions(inv_print_invoice_command_test PRIVATE INVOICE_BINARY="$<TARGET_FILE:invoice>")
add_dependencies(inv_print_invoice_command_test invoice)
# The three libraries form one cycle; a third pass over it leaves no reference
# of the last one unresolved whatever order the linker meets them in.
set_property(TARGET inv_print_invoice inv_orders inv_customers PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
