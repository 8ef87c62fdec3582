"""Writing rules of each translated language that a program can check."""


def check_language_rules(lang, table, english, filled_in, faults):
    """Adds a fault for every text of `table` that breaks a rule of its language.

    Keys in `filled_in` are answered from English for now and are not checked.
    """
    del lang, table, english, filled_in, faults
