// Names are case-insensitive everywhere.
VAR Counter: INTEGER;
PROCEDURE Bump; BEGIN counter := COUNTER + 1 END;
Begin
  bump; BUMP; Bump();
  print(inttostr(counter));  // expect: 3
END.
