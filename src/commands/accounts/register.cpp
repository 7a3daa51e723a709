// The rows of accounts, transactions and classification, in the order the table lists them.
#include "commands/accounts/register.h"

namespace tavrine {

void register_accounts_commands(CommandTable& table, const TransactionOwners& owners) {
    register_categories(table);
    register_payment_methods(table);
    register_payment_presets(table);
    register_csv_import(table);
    register_export_file(table);
    register_accounts(table);
    register_transaction_queries(table);
    register_transaction_changes(table);
    register_transaction_create(table);
    register_transaction_update(table, owners);
}

}  // namespace tavrine
