-- halvex's content rows of the local help database "h2008" (the help texts,
-- ayuda). INSERT statements, each ending in ";" at the end of a line.

-- The companies workspace: its help icons 0 to 2.
INSERT INTO ayuda (idayuda, nombreformulario, texto, descripcion) VALUES (0, 'Empresas1_?',
    'La lista muestra todos los modelos de la empresa seleccionada, del más reciente al más antiguo. El modelo seleccionado es el que usan los tres pasos: «1. Políticas Estratégicas», «2. Introducir Datos» y «3. Generar Informe».',
    'Modelos de la empresa');
INSERT INTO ayuda (idayuda, nombreformulario, texto, descripcion) VALUES (1, 'Empresas1_?',
    'La lista muestra las empresas por orden alfabético. Escriba en la fila de filtro de una columna el principio de lo que busca (por ejemplo las primeras letras del nombre) y solo quedarán las empresas que empiecen así; deje la casilla vacía para verlas todas. El botón de búsqueda lleva a la primera empresa cuyo nombre empieza por el texto indicado, sin distinguir mayúsculas de minúsculas.',
    'Lista de empresas');
INSERT INTO ayuda (idayuda, nombreformulario, texto, descripcion) VALUES (2, 'Empresas1_?',
    'Desde esta ventana se crean, modifican y eliminan las empresas. Seleccione una empresa y uno de sus modelos y siga los pasos en orden. El botón de modelos muestra u oculta la parte inferior de la ventana. Los cambios del nombre y el NIF se guardan al pasar a otra empresa o al cerrar la ventana.',
    'Espacio de trabajo');
